#include "AccessibleCaption.h"

namespace
{
const juce::Identifier captionProperty ("accessibleCaption");

/** Held in the control's properties: lets go of the caption when it is deleted. */
struct CaptionReference final : public juce::ReferenceCountedObject
{
    explicit CaptionReference (juce::Component& c)
        : caption (&c)
    {
    }

    juce::Component::SafePointer<juce::Component> caption;
};
} // namespace

void AccessibleCaption::set (juce::Component& control, juce::Component& caption)
{
    control.getProperties().set (captionProperty, juce::var (new CaptionReference (caption)));
}

juce::Component* AccessibleCaption::of (const juce::Component& control)
{
    if (auto* reference = dynamic_cast<CaptionReference*> (control.getProperties()[captionProperty].getObject()))
        return reference->caption.getComponent();

    return nullptr;
}
