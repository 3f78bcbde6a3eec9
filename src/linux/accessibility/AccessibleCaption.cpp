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

    // The framework's own caption: a label attached to the control, which
    // places itself beside it, in the control's parent.
    if (auto* parent = control.getParentComponent())
        for (auto* child : parent->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getAttachedComponent() == &control)
                return label;

    return nullptr;
}
