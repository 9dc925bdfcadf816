#pragma once
// The configuration library in the program's lifecycle.

// Registers its shutdown steps (the environment released first, the message catalogue after the
// data store's last reports) and its reset: environment, message catalogue with its pending
// message, and the hand-over file name.
void e3RegisterModule();
