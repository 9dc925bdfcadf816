#pragma once
// The road, river and plane drawing windows in the main window: their commands, the plan's clicks
// while they are open, their sketch over the plan, and their changes as steps of the document.

class CMainFrame;

void installRoadWindows(CMainFrame& frame);
void installPlaneWindow(CMainFrame& frame);
