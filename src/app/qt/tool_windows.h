#pragma once
// The tool windows of the desktop program. Each module creates its window below the main window and,
// in the same place, registers the commands that open it, the listeners it follows (the document, the
// selection, the shown scene), its click handler and close guard, and its timers. Adding a tool
// window means writing its module and adding it to the list in tool_windows.cpp.

#include <vector>

class CMainFrame;

struct ToolWindowModule {
    const char* name;
    void (*install)(CMainFrame& frame);
};

// Every tool window module, in the order they install.
const std::vector<ToolWindowModule>& toolWindowModules();
