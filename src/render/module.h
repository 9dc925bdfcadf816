#pragma once
// The renderer in the program's lifecycle.

// Registers its start-up step (g3Initialize), its shutdown step (g3Terminate) and its reset
// (g3Reset).
void g3RegisterModule();
