#pragma once
// The picture library in the program's lifecycle.

// Registers its reset: no SGI error handler left installed.
void imageRegisterModule();
