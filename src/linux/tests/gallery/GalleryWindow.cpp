/*
 * Puts the widget panel into a centred window that owns it and takes its size from it; closing the
 * window quits the application.
 */
#include "GalleryWindow.h"

#include "GalleryWidgets.h"
#include "linux/desktop/ScaleFollower.h"

GalleryWindow::GalleryWindow (const juce::String& name)
    : DocumentWindow (name, juce::Colours::lightgrey, DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (false);
    setContentOwned (new GalleryWidgets(), true);
    ScaleFollower::centreOnScreen (*this);
}

void GalleryWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
