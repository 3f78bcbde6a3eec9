#pragma once

#include "linux/desktop/WindowIcon.h"

/** The program's icon from 16 to 256 pixels, smallest first, as its windows carry it. */
std::vector<WindowIcon::Picture> getIconPictures();
