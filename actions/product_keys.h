// The product's own registry keys.
#pragma once

// Creates the keys of ProductRegistry for this installation.
void CreateProductKeys();
