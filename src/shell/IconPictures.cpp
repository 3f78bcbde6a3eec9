/*
 * Compiles the icon at eight sizes into the program as constant byte arrays, so that no picture is
 * loaded from disk at run time, and lists each with its size.
 */
#include "IconPictures.h"

namespace
{
const unsigned char icon16[] = {
#include "icon16_png.inc"
};
const unsigned char icon22[] = {
#include "icon22_png.inc"
};
const unsigned char icon24[] = {
#include "icon24_png.inc"
};
const unsigned char icon32[] = {
#include "icon32_png.inc"
};
const unsigned char icon48[] = {
#include "icon48_png.inc"
};
const unsigned char icon64[] = {
#include "icon64_png.inc"
};
const unsigned char icon128[] = {
#include "icon128_png.inc"
};
const unsigned char icon256[] = {
#include "icon256_png.inc"
};
} // namespace

std::vector<WindowIcon::Picture> getIconPictures()
{
    // Here sizeof gives the byte count because the names are still arrays; from a pointer it would
    // give the pointer's size.
    return {
        { 16, icon16, sizeof (icon16) },
        { 22, icon22, sizeof (icon22) },
        { 24, icon24, sizeof (icon24) },
        { 32, icon32, sizeof (icon32) },
        { 48, icon48, sizeof (icon48) },
        { 64, icon64, sizeof (icon64) },
        { 128, icon128, sizeof (icon128) },
        { 256, icon256, sizeof (icon256) },
    };
}
