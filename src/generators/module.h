#pragma once
// The solid generators in the program's lifecycle.

// Registers the reset that forgets the generator request and the polyline window's vertex table.
void generatorsRegisterModule();
