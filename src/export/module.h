#pragma once
// The VRML and DXF writers in the program's lifecycle.

// Registers their start-up step: the .wrl and .dxf saves plugged into the statement reader's
// writer. They keep no state of their own, so there is nothing to reset.
void exportRegisterModule();
