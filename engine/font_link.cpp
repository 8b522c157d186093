/*
 * Holds the single shared link, whose Destroy is null until installed.
 */
#include "engine/font_link.h"

font_link TheFontLink;
