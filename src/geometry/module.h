#pragma once
// The geometry model in the program's lifecycle.

// Registers its start-up step (d3Initialize), its shutdown step (d3Terminate) and its reset
// (d3Initialize: an empty model with the registries' placeholders).
void d3RegisterModule();
