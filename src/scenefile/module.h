#pragma once
// The statement reader in the program's lifecycle.

// Registers its start-up step (the scene, geometry and image loaders plugged into the data store
// and the scene model, before the scene model starts), its shutdown steps (RESET() of the process
// context, then i3ResetReader after the exit line) and its reset (i3ResetReader).
void i3RegisterModule();
