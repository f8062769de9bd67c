#pragma once

#include "skin/DesktopRepaint.h"
#include "skin/GenericDialogStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

class SkinManager;
class SkinSection;

// The font, colours and placement of one menu bar.
struct MenuBarStyle
{
    juce::Font font;
    float fontSize = 13.0f;
    juce::Colour topLevelTextColorSelected{0xffffcc00};
    juce::Colour topLevelTextColor{0xff909090};
    juce::Colour itemHighlightedColor{0x00000000};
    int positionX = 0;
    int positionY = 0;
    int width = 0;
    int height = 0;
};

// The program's one look-and-feel, the framework's default once the skin is
// loaded: menus, alerts, tooltips, scroll bars, table headers and the title
// bar are drawn from the skin. While busy every cursor is the wait cursor.
// The skin is read once; drawing never consults it again.
class QvsLookAndFeel : public juce::LookAndFeel_V3
{
public:
    QvsLookAndFeel();
    ~QvsLookAndFeel() override;

    // The sections are read in a fixed order; a missing section leaves its
    // members as they are. Null, or a skin without a document, reads nothing.
    void applySkin(const SkinManager* skin);
    void applySkin(const SkinManager& skin) { applySkin(&skin); }

    // Makes the title bar's pause, settings and netbook buttons from their
    // elements when the skin is applied; without a maker there are none.
    using TitleBarButtonMaker = std::function<std::unique_ptr<juce::DrawableButton>(const juce::XmlElement&)>;
    void setTitleBarButtonMaker(TitleBarButtonMaker maker) { titleBarButtonMaker = std::move(maker); }

    void setBusy(bool shouldShowWaitCursor);
    bool isBusy() const { return busy.load(); }

    // The title bar's link state: icon, text and which of the pause and
    // settings buttons shows. A null window changes nothing.
    void setConnected(juce::DocumentWindow* window, bool isConnected);
    bool isConnected() const { return connected; }
    // Paused, the link is up but nothing is exchanged: the title says so
    // rather than "Connected!".
    void setPaused(juce::DocumentWindow* window, bool isPaused);
    bool isPaused() const { return paused; }
    // Said after the link state in brackets (what the link runs over, what it
    // waits for); empty for nothing.
    void setLinkNote(juce::DocumentWindow* window, const juce::String& note);
    // The link state the main window's title shows.
    juce::String titleStateText() const;

    // The default look-and-feel when it is this class, else null.
    static QvsLookAndFeel* getDefault();

    // The text a menu item shows for its command key: the framework's
    // "shortcut: 'X'" becomes just X.
    static juce::String shortcutText(const juce::String& frameworkText);

    juce::MouseCursor getMouseCursorFor(juce::Component& component) override;
    // Only an editor with the keyboard focus has a caret: the framework's
    // caret blinks on a timer that never stops, also in a hidden editor.
    // The caret comes and goes with the focus.
    juce::CaretComponent* createCaretComponent(juce::Component* keyFocusOwner) override;
    juce::Font getAlertWindowMessageFont() override { return look.alertMessageFont; }
    juce::Font getAlertWindowFont() override { return look.alertFont; }
    void drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                      juce::TextLayout& textLayout) override;
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    // What a closed menu covered is drawn again at the next frame.
    void preparePopupMenuWindow(juce::Component& newWindow) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override { return look.popupMenuFont; }
    void drawMenuBarBackground(juce::Graphics& g, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent& menuBar) override;
    juce::Font getMenuBarFont(juce::MenuBarComponent& menuBar, int itemIndex, const juce::String& itemText) override;
    void drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText,
                         bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                         juce::MenuBarComponent& menuBar) override;
    void drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height) override;
    void drawCornerResizer(juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    // Ticked: a filled square in the button colour (the accent unless the
    // skin gives one) with a dark check; unticked: an empty dark well.
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked,
                     bool isEnabled, bool isMouseOver, bool isButtonDown) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;
    void positionDocumentWindowButtons(juce::DocumentWindow& window, int titleBarX, int titleBarY, int titleBarW,
                                       int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                       juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;
    void drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header) override;

    // The window named so shows the link state in its title bar instead.
    static constexpr const char* mainWindowName = "KR5-Edit";

    // What the skin sets: fonts, colours, images and placements.
    struct Look
    {
        juce::Font popupMenuFont;
        float popupMenuFontSize = 0.0f;
        juce::Colour menuBorderColor{0x00000000};
        MenuBarStyle menuBarStyle;
        MenuBarStyle mmMenuBarStyle;
        juce::Font alertFont;
        float alertFontSize = 0.0f;
        juce::Font alertMessageFont;
        float alertMessageFontSize = 0.0f;

        // Up, over and down; the maximise button adds the same three while on
        // (the restore look of a window that fills its screen).
        juce::DrawableImage closeButtonImages[3];
        juce::String closeButtonName;
        int closeButtonX = 0;
        int closeButtonY = 0;
        juce::DrawableImage maximiseButtonImages[6];
        juce::String maximiseButtonName;
        int maximiseButtonX = 0;
        int maximiseButtonY = 0;
        juce::DrawableImage minimiseButtonImages[3];
        juce::String minimiseButtonName;
        int minimiseButtonX = 0;
        int minimiseButtonY = 0;
        juce::Colour titleGradientTop{0x00000000};
        juce::Colour titleGradientBtm{0x00000000};
        int titleBarHeight = 26;
        juce::Image iconConnected;
        juce::Image iconDisconnected;
        int stateIconX = 0;
        int stateIconY = 0;
        juce::Font titleFont;
        juce::Colour titleFontColor{0x00000000};
        float titleFontSize = 0.0f;
        int netbookOffsetX = 0;

        juce::Font tooltipFont;
        juce::Colour tableHeaderGradientTop{0x00000000};
        juce::Colour tableHeaderGradientBtm{0x00000000};
    };
    const Look& getLook() const { return look; }
    const GenericDialogStyle& getGenericDialogStyle() const { return genericDialogStyle; }

    // The title bar's own buttons, made when the skin is applied; null when
    // the skin has none or there is no maker.
    juce::DrawableButton* getSettingsButton() const { return settingsButton.get(); }
    juce::DrawableButton* getNetbookButton() const { return netbookButton.get(); }
    juce::DrawableButton* getPauseButton() const { return pauseButton.get(); }

private:
    TitleBarButtonMaker titleBarButtonMaker;
    const SkinManager* skin = nullptr;
    Look look;
    GenericDialogStyle genericDialogStyle;
    std::unique_ptr<juce::DrawableButton> settingsButton;
    std::unique_ptr<juce::DrawableButton> netbookButton;
    std::unique_ptr<juce::DrawableButton> pauseButton;

    class CaretFollower : public juce::FocusChangeListener
    {
    public:
        ~CaretFollower() override;
        // Follows the focus from the first caret on.
        void startListening();
        void caretMadeFor(juce::TextEditor& editor) { withCaret = &editor; }
        void globalFocusChanged(juce::Component* focused) override;

    private:
        bool listening = false;
        juce::Component::SafePointer<juce::TextEditor> withCaret;
    };
    CaretFollower caretFollower;
    DesktopWindowWatch windowWatch;

    void readPopupMenuSkin(const juce::XmlElement& section);
    void readMenuBarSkin(MenuBarStyle& style, const SkinSection& section);
    void readAlertWindowSkin(const juce::XmlElement& section);
    void readTitlebarSkin(const SkinSection& section);
    void readTooltipSkin(const juce::XmlElement& section);
    void readScrollbarSkin(const juce::XmlElement& section);
    void readTableHeaderSkin(const juce::XmlElement& section);
    void readGenericDialog(const SkinSection& section);
    void readTextFieldSkin(const juce::XmlElement& section);
    void readFileBrowserSkin(const juce::XmlElement& section);
    std::unique_ptr<juce::DrawableButton> makeTitleBarButton(const juce::XmlElement& widget) const;
    // Rule for fonts in these sections: a typeface the archive lacks keeps
    // the font's own.
    void readFont(const juce::XmlElement& e, const char* attribute, juce::Font& font) const;
    const MenuBarStyle& styleFor(juce::MenuBarComponent& menuBar) const;

    bool connected = false;
    bool paused = false;
    juce::String linkNote;
    std::atomic<bool> busy{false};

    JUCE_DECLARE_NON_COPYABLE(QvsLookAndFeel)
};
