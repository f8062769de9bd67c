#pragma once

class SkinManager;

// Hears the link with the unit paused or resumed, on the message thread,
// once the window has shown the new state.
class PauseListener
{
public:
    virtual ~PauseListener() = default;
    virtual void communicationPaused(bool paused) = 0;
};

// The main window as the panes see it: its skin and its pause news.
class EditorWindow
{
public:
    virtual ~EditorWindow() = default;

    virtual void addPauseListener(PauseListener* listener) = 0;
    virtual void removePauseListener(PauseListener* listener) = 0;
    virtual SkinManager& getSkinManager() const = 0;
};
