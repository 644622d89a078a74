// The listed file deletions done before the files are extracted.
#pragma once

// Runs the FileDeletions records of the settings.
void DeleteListedFiles();
