#pragma once
// The data store in the program's lifecycle.

// Registers its start-up steps (slot 0, then the scene, geometry, material and master collections,
// each selected and opened), its shutdown steps (user directory, slots, pictures, scene time) and
// its reset (dbReset).
void dbRegisterModule();
