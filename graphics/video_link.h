#pragma once
// Plugs the video device into the application object (engine/video_link.h).
void InstallVideoLink();
