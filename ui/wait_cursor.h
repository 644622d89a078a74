// The hourglass during slow file-system checks. Nested uses show it once
// and end it with the outermost one.
#pragma once

void ShowWaitCursor();
void EndWaitCursor();
