/*
 * Builds a fixed 400 by 300 panel of JUCE widgets with preset values, and acts as the model for
 * its own list, whose rows come from a string array. The constructor sets up the widgets and adds
 * them before it sets the size, which triggers resized() to place them.
 */
#include "GalleryWidgets.h"

GalleryWidgets::GalleryWidgets()
{
    colour.setTitle ("Colour");
    colour.addItemList ({ "Red", "Green", "Blue" }, 1);
    // Item ids count from 1 here, so 2 selects "Green".
    colour.setSelectedId (2, juce::dontSendNotification);

    // Sharing a group id makes the two exclusive: switching one on switches the other off.
    for (auto* button : { &small, &large })
    {
        button->setClickingTogglesState (true);
        button->setRadioGroupId (1);
    }

    small.setToggleState (true, juce::dontSendNotification);
    volume.setRange (0.0, 10.0, 1.0);
    volume.setValue (3.0, juce::dontSendNotification);
    // Attaching also puts the label into the slider's parent, so it is missing from the list of
    // children below.
    volumeLabel.attachToComponent (&volume, true);

    notes.setTitle ("Notes");
    notes.setText ("Editable", juce::dontSendNotification);
    summary.setTitle ("Summary");
    summary.setText ("Read only", juce::dontSendNotification);
    summary.setReadOnly (true);

    fruit.setTitle ("Fruit");
    fruit.setModel (this);
    fruit.setRowHeight (20);

    for (auto* c : std::initializer_list<juce::Component*> { &colour, &small, &large, &wrap, &volume, &notes, &summary, &fruit })
        addAndMakeVisible (c);

    setSize (400, 300);
}

GalleryWidgets::~GalleryWidgets()
{
    // The list asks its model while it goes.
    fruit.setModel (nullptr);
}

void GalleryWidgets::resized()
{
    colour.setBounds (10, 10, 180, 24);
    small.setBounds (200, 10, 90, 24);
    large.setBounds (300, 10, 90, 24);
    wrap.setBounds (10, 44, 180, 24);
    volume.setBounds (110, 78, 280, 24);
    notes.setBounds (10, 112, 180, 24);
    summary.setBounds (200, 112, 190, 24);
    fruit.setBounds (10, 146, 380, 144);
}

int GalleryWidgets::getNumRows()
{
    return fruits.size();
}

void GalleryWidgets::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
        g.fillAll (juce::Colours::lightblue);

    g.setColour (juce::Colours::black);
    // Leaves 4 pixels free on either side.
    g.drawText (fruits[row], 4, 0, width - 8, height, juce::Justification::centredLeft);
}

juce::String GalleryWidgets::getNameForRow (int row)
{
    return fruits[row];
}
