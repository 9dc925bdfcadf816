#pragma once
// The walkthrough's tool windows: the path window (with movie recording) and the light dialog.

class CMainFrame;

void installPathWindow(CMainFrame& frame);
void installLightWindow(CMainFrame& frame);
