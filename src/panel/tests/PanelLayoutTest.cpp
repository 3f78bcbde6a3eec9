/*
 * Opens the panel afresh for each listed size, resizes it, then looks up every row of the widget
 * table by component name and compares bounds as text, so a failure prints both rectangles.
 */
#include "PanelWidgetTable.h"
#include "testing/PanelHarness.h"

namespace
{
struct PanelSize
{
    int width, height;
};

class PanelAtAnySize : public PanelTest
    , public ::testing::WithParamInterface<PanelSize>
{
};
} // namespace

// The layout is fixed: a window that gives the panel another size moves nothing.
TEST_P (PanelAtAnySize, KeepsEveryWidgetAtItsBounds)
{
    openPanel();
    panel->setSize (GetParam().width, GetParam().height);
    // Had the resize not taken effect, the loop below would pass without proving anything.
    ASSERT_EQ (panel->getBounds().getWidth(), GetParam().width);

    for (auto& row : panelWidgets)
        EXPECT_EQ (widget<juce::Component> (*panel, row.componentName).getBounds().toString().toStdString(),
                   row.bounds.toString().toStdString())
            << row.componentName << " (x y width height)";
}

// Larger, smaller, one pixel off in each direction, and the 600 x 400 the look tests paint.
INSTANTIATE_TEST_SUITE_P (PanelLayout,
                          PanelAtAnySize,
                          ::testing::Values (PanelSize { 800, 500 },
                                             PanelSize { 300, 200 },
                                             PanelSize { 601, 399 },
                                             PanelSize { 600, 400 }),
                          [] (const ::testing::TestParamInfo<PanelSize>& size)
                          {
                              // Gives names such as 800x500; GoogleTest wants them unique and
                              // alphanumeric, so list a size only once.
                              return std::to_string (size.param.width) + "x" + std::to_string (size.param.height);
                          });
