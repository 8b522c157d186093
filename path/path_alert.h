#pragma once
// The path finder's one message box (a path step outside the grid).
void PathFinderAlert(const char *text, const char *caption);
