#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The box in which the user picks a file to open, names one to save or picks
// a folder. It lists each folder with the program's own reader, which checks
// every name as UTF-8 before a string of the framework is made of it: the
// framework's own browser makes one of each raw name and writes past its
// buffer on some bytes. A name that cannot be shown is counted and the box
// says so. Modal and asynchronous: it leaves its modal state with 1 when the
// user has chosen (getResult) and 0 on cancel.
class FileBox : public juce::ResizableWindow
{
public:
    enum class Mode
    {
        openFile,
        saveFile,
        chooseFolder
    };

    // patterns: wildcards such as "*.syx", several split by ';' or ','; empty
    // shows every file. actionText: the button that chooses ("Open", "Save",
    // "Export Here"...).
    FileBox(const juce::String& title, Mode mode, const juce::File& start, const juce::String& patterns,
            const juce::String& actionText);
    ~FileBox() override;

    // What was chosen; an empty File until then.
    juce::File getResult() const { return result; }

    // The folder shown and what the list holds, folders first.
    juce::File getFolder() const { return folder; }
    void showFolder(const juce::File& shown);
    juce::StringArray getShownNames() const;
    // The line that says what was left out, empty when nothing was.
    juce::String getNoteText() const;

    juce::TextEditor& getPathBox();
    juce::TextEditor& getNameBox();
    juce::ListBox& getList();
    juce::Button& getUpButton();
    juce::Button& getActionButton();
    juce::Button& getCancelButton();

    // The keyboard to the name in a save, else to the list.
    void takeFocus();
    void closeButtonPressed();
    bool keyPressed(const juce::KeyPress& key) override;

private:
    struct Entry
    {
        juce::File file;
        juce::String name;
        bool folder = false;
    };
    class Content;

    void readFolder();
    bool wanted(const juce::String& name) const;
    const Entry* selectedEntry() const;
    void rowChosen(int row);
    void selectionChanged();
    void typedPath();
    void act();
    // Why the name typed cannot be saved under in the folder shown, or empty
    // with target set to the file it names there.
    juce::String nameRefusal(const juce::String& name, juce::File& target) const;
    void finish(const juce::File& chosen);
    void updateAction();

    Mode mode;
    juce::StringArray wildcards;
    juce::File folder, result;
    std::vector<Entry> entries;
    int skipped = 0;
    juce::String note;
    std::unique_ptr<Content> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FileBox)
};
