#pragma once
// The scene model in the program's lifecycle.

// Registers its start-up step and its shutdown step (both s3Initialize: the scenes go, the loaders
// stay) and its reset (the same).
void s3RegisterModule();
