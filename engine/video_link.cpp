/*
 * Defines the one shared video_link, its calls null at first.
 */
#include "engine/video_link.h"

video_link TheVideoLink;
