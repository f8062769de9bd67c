#pragma once

#include "editor/BlockComponent.h"

class FootswitchGrid;

// A cell of a footswitch grid: the function menu, drags between switch cells
// and from the block grid, the Delete key and the instance badge.
class FootswitchBlockComponent : public BlockComponent
{
public:
    using BlockComponent::BlockComponent;
    ~FootswitchBlockComponent() override;

    bool keyPressed(const juce::KeyPress& key) override;
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    void showContextMenu() override;
    // The instance badge ("1" or "2") over the icon.
    void paintBlockText(juce::Graphics& g, juce::Rectangle<int> inner) override;

    // Applies a function menu result: 0 dismissed, the none item assigns 0.
    void applyMenuResult(int result);

    void attachTo(FootswitchGrid* owner, uint8_t model);
    FootswitchGrid* getGrid() const { return grid; }
    uint8_t getModelId() const { return modelId; }
    // A locked cell takes no drag, and none from it is taken.
    bool isLocked() const { return locked; }
    void setLocked(bool on) { locked = on; }

protected:
    uint16_t* dragOverId() override;

private:
    FootswitchGrid* grid = nullptr;
    uint8_t modelId = 0;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FootswitchBlockComponent)
};
