# What keeps our sources out of one another's way in the unity build
# (cmake/Unity.cmake).

# These define JUCE_GUI_BASICS_INCLUDE_XHEADERS before the framework's header,
# which works only where that header is first included.
set_source_files_properties(app/WindowManagerAtoms.cpp tests/app/WindowStack.cpp
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# These define their own copy of a helper that a header shared by most files
# of their target (often through other headers) defines too.
set_source_files_properties(tests/app/InstanceLockTest.cpp tests/editor/EffectPageTourKnobTest.cpp
                            tests/librarian/LibrarianTest.cpp midi/MidiProcessing.cpp
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# Names that several files of one target define at file scope (static or in an
# anonymous namespace). Such files never share a batch: one batch would
# redefine the name, or let a call pick the other file's overload unseen.
kr5_unity_apart(Bytes tests/midi/CabIrSysExTest.cpp tests/midi/PresetTranslatorTest.cpp tests/midi/SysExCodecsTest.cpp
                tests/midi/SysExSplitterTest.cpp tests/model/BlockLibraryManagerTest.cpp
                tests/model/ColorAssignmentsTest.cpp tests/model/EffectDefinitionsCacheTest.cpp)
kr5_unity_apart(ClickCounter tests/widgets/QVSDrawableButtonTest.cpp tests/widgets/SkinWidgetBuildersTest.cpp)
kr5_unity_apart(CountingListener tests/dialogs/SequencerContentTest.cpp tests/editor/Kr5ContentComponentTest.cpp)
kr5_unity_apart(Draw tools/ChromeImages.cpp tools/ControlImages.cpp tools/GridImages.cpp tools/StripImages.cpp)
kr5_unity_apart(Fault tests/exchange/MorvikChangeStandInWindowTest.cpp tests/librarian/LibrarianSoakTest.cpp
                tests/midi/MidiProcessingTest.cpp tests/midi/SysExMultiMsgTimerTest.cpp)
kr5_unity_apart(Glyph tools/ChromeImages.cpp tools/ControlImages.cpp tools/ExchangeImages.cpp tools/GridImages.cpp
                tools/StripImages.cpp)
kr5_unity_apart(Pane tests/dialogs/DialogPixelsTest.cpp tests/editor/GridPaneTest.cpp)
kr5_unity_apart(RecordingTarget tests/editor/ControlUnitActionsTest.cpp tests/editor/EffectEventsTest.cpp)
kr5_unity_apart(Row tests/app/CommandChainTest.cpp tests/app/DialogShotsTest.cpp)
kr5_unity_apart(R tests/widgets/DeviceFactoryTest.cpp tests/widgets/SkinBuildersTest.cpp
                tests/widgets/SkinWidgetBuildersTest.cpp tests/widgets/ToggleFactoryTest.cpp)
kr5_unity_apart(Session tests/app/NewcomerSessionTest.cpp tests/app/QuitAfterBoxesTest.cpp)
kr5_unity_apart(Thread tests/app/UpdateDownloadTest.cpp tests/app/UpdateWindowTest.cpp)
kr5_unity_apart(accentColour librarian/BrowserChooserDlg.cpp librarian/BrowserListComponent.cpp)
kr5_unity_apart(accent tests/editor/EffectPagesScreenTest.cpp tests/editor/FootswitchScreenTest.cpp)
kr5_unity_apart(addButtonStates tools/ChromeImages.cpp tools/ControlImages.cpp)
kr5_unity_apart(addButton tools/StripImages.cpp tools/UpdateImages.cpp)
kr5_unity_apart(alertTitle librarian/BrowserChooserDlg.cpp librarian/BrowserListComponent.cpp)
kr5_unity_apart(bitsOf tests/model/EffectDefinitionsCacheTest.cpp tests/model/EffectManagerTest.cpp)
kr5_unity_apart(blockLibraryTitleText dialogs/PrefsWorkspaceContent.cpp editor/EffectEditorContentNotifications.cpp)
kr5_unity_apart(boxTitle editor/EffectPageDefinitions.cpp exchange/MorvikChange.cpp exchange/MorvikChangeDevice.cpp)
kr5_unity_apart(buttonHeight tools/ChromeImages.cpp tools/UpdateImages.cpp)
kr5_unity_apart(buttonOf tests/dialogs/ClosedWindowsTest.cpp tests/dialogs/FileBoxTest.cpp)
kr5_unity_apart(buttonWidth tools/ChromeImages.cpp tools/UpdateImages.cpp)
kr5_unity_apart(bypassParam requests/BlockSteps.cpp requests/SceneSteps.cpp)
kr5_unity_apart(c5 tests/librarian/ManageEditingTest.cpp tests/librarian/ManagePoolTest.cpp)
kr5_unity_apart(captionColour librarian/BankManagerListContent.cpp librarian/BrowserChooserDlg.cpp
                librarian/BrowserListComponent.cpp)
kr5_unity_apart(caption exchange/MorvikChangeNotice.cpp librarian/NotOnUnitPane.cpp)
kr5_unity_apart(cellRadioGroup editor/FootswitchGrid.cpp editor/GridUnitContent.cpp)
kr5_unity_apart(chevron tools/ControlImages.cpp tools/PreferencesImages.cpp)
kr5_unity_apart(click tests/app/PresetChooserProgramTest.cpp tests/app/TickSleepTest.cpp)
kr5_unity_apart(codes tests/widgets/DropDownTest.cpp tests/widgets/ScrollableListTest.cpp)
kr5_unity_apart(command tests/widgets/QVSEffectParamTest.cpp tests/widgets/QVSRotaryKnobTest.cpp
                tests/widgets/ScrollableListTest.cpp)
kr5_unity_apart(cross tools/ChromeImages.cpp tools/OverlayImages.cpp)
kr5_unity_apart(d8 tests/librarian/ManageEditingTest.cpp tests/librarian/ManagePoolTest.cpp)
kr5_unity_apart(decimal skin/QvsLookAndFeel.cpp widgets/ParamValueLists.cpp)
kr5_unity_apart(delay1 tests/editor/EffectLibraryTest.cpp tests/editor/EffectLiveTest.cpp
                tests/editor/EffectLiveWidgetsTest.cpp tests/editor/EffectPagesSpecialTest.cpp
                tests/editor/EffectPagesTest.cpp tests/editor/EffectTrafficTest.cpp)
kr5_unity_apart(drag tests/editor/FootswitchGridTest.cpp tests/editor/GridPaneSimTest.cpp)
kr5_unity_apart(drawBackground tools/ManageImages.cpp tools/PreferencesImages.cpp)
kr5_unity_apart(drawFrame tools/DialogImages.cpp tools/OverlayImages.cpp)
kr5_unity_apart(drawSearchField tools/BrowserImages.cpp tools/ManageImages.cpp)
kr5_unity_apart(firstKnob tests/editor/EffectPageTourKnobTest.cpp tests/editor/NewcomerWalkTest.cpp)
kr5_unity_apart(glyphButton tools/ControlImages.cpp tools/StripImages.cpp)
kr5_unity_apart(glyphColour tools/ChromeImages.cpp tools/ControlImages.cpp)
kr5_unity_apart(ground tests/widgets/ConfigGraphicsTest.cpp tests/widgets/FactoryScreenshotTest.cpp
                tools/gallery/ControlGallery.cpp tools/gallery/FactoryGallery.cpp)
kr5_unity_apart(iconOf app/BlockMenus.cpp editor/Kr5FootswitchGrid.cpp)
kr5_unity_apart(id14 tests/sim/SimulatedUnitEditingTest.cpp tests/sim/SimulatedUnitLiveTest.cpp)
kr5_unity_apart(installedLayer ui/DialogLayer.cpp ui/MenuLayer.cpp)
kr5_unity_apart(isEffectBlock requests/BlockSteps.cpp requests/XYSteps.cpp)
kr5_unity_apart(isNear tests/widgets/ConfigGraphicsTest.cpp tests/widgets/FactoryScreenshotTest.cpp)
kr5_unity_apart(join tests/midi/SysExCodecsTest.cpp tests/midi/SysExSplitterTest.cpp)
kr5_unity_apart(layoutBlock tests/editor/EffectPagesSpecialTest.cpp tests/editor/EffectTrafficTest.cpp)
kr5_unity_apart(libraryInsertTitle editor/BlockLibraryCommandTarget.cpp editor/EffectEditorContentLibrary.cpp)
kr5_unity_apart(line exchange/MorvikChangeNotice.cpp librarian/NotOnUnitPane.cpp)
kr5_unity_apart(logo tools/ChromeImages.cpp tools/ExchangeImages.cpp tools/StripImages.cpp)
kr5_unity_apart(looperBlockId editor/EffectEditorContentLive.cpp editor/EffectEditorContentPages.cpp
                editor/EffectLiveValues.cpp editor/FootswitchBlockComponent.cpp editor/Kr5FootswitchGrid.cpp)
kr5_unity_apart(looperPositionParam editor/EffectEditorContentNotifications.cpp editor/EffectLiveValues.cpp)
kr5_unity_apart(looper tests/editor/EffectLiveTest.cpp tests/editor/EffectLiveWidgetsTest.cpp)
kr5_unity_apart(margin tools/gallery/ControlGallery.cpp tools/gallery/FactoryGallery.cpp)
kr5_unity_apart(modEffectIdValue requests/RequestStarters.cpp requests/XYSteps.cpp)
kr5_unity_apart(near tests/editor/EffectPageTourTest.cpp tests/editor/EditorScreenTest.cpp tests/editor/FootswitchScreenTest.cpp
                tests/editor/GridPaneScreenTest.cpp tests/exchange/MorvikChangeStandInTest.cpp)
kr5_unity_apart(notesText app/QVSAutoUpdate.cpp dialogs/PrefsPromptsContent.cpp)
kr5_unity_apart(o5 tests/librarian/ManageEditingTest.cpp tests/librarian/ManagePoolTest.cpp)
kr5_unity_apart(o6 tests/librarian/ManageEditingTest.cpp tests/librarian/ManagePoolTest.cpp)
kr5_unity_apart(p1 tests/librarian/ManageEditingTest.cpp tests/librarian/ManagePoolTest.cpp)
kr5_unity_apart(p3 tests/librarian/ManageEditingTest.cpp tests/librarian/ManagePoolTest.cpp)
kr5_unity_apart(pane exchange/MorvikChangeNotice.cpp librarian/NotOnUnitPane.cpp)
kr5_unity_apart(perform tests/app/CommandActionsTest.cpp tests/app/ShellCommandsTest.cpp)
kr5_unity_apart(pitchTonicParam editor/EffectEditorContentEvents.cpp editor/EffectEditorContentTraffic.cpp)
kr5_unity_apart(pollToEnd tests/librarian/BrowserChooserDlgTest.cpp tests/librarian/BrowserScanStartTest.cpp)
kr5_unity_apart(printableAscii dialogs/BlockLibNameDialog.cpp dialogs/PresetListContent.cpp
                librarian/BankManagerListContent.cpp)
kr5_unity_apart(pump tests/editor/FootswitchGridTest.cpp tests/librarian/BrowserScanStartTest.cpp)
kr5_unity_apart(raised exchange/MorvikChangeNotice.cpp librarian/NotOnUnitPane.cpp)
kr5_unity_apart(right tests/widgets/QVSRotaryKnobTest.cpp tests/widgets/QVSSliderComponentTest.cpp)
kr5_unity_apart(roundHalfEven widgets/FxConfigGraphic.cpp widgets/QVSWindowSplitter.cpp)
kr5_unity_apart(roundHalfToEven editor/ControlUnitContent.cpp editor/Kr5ContentComponent.cpp)
kr5_unity_apart(rowHeight librarian/NotOnUnitPane.cpp ui/FileBox.cpp)
kr5_unity_apart(run tests/editor/GridPaneScreenTest.cpp tests/librarian/BrowserWorkerThreadTest.cpp)
kr5_unity_apart(section dialogs/PrefsCacheContent.cpp dialogs/PrefsGeneralContent.cpp dialogs/PrefsPromptsContent.cpp
                dialogs/PrefsWorkspaceContent.cpp)
kr5_unity_apart(selectedIndex tests/editor/GridPaneSimTest.cpp tests/editor/GridProgramInputTest.cpp)
kr5_unity_apart(setValue tests/model/CsvExportTest.cpp tests/model/EffectNamesTest.cpp)
kr5_unity_apart(shift tests/widgets/QVSRotaryKnobTest.cpp tests/widgets/ScrollableListTest.cpp)
kr5_unity_apart(stepsOf tests/requests/RequestStartersTest.cpp tests/requests/RequestTableTest.cpp)
kr5_unity_apart(styleOf tests/widgets/QVSLabelComponentTest.cpp tests/widgets/QVSPaintedButtonStyleTest.cpp)
kr5_unity_apart(tab tools/ControlImages.cpp tools/ExchangeImages.cpp)
kr5_unity_apart(textBeyondBank librarian/BankManagerListContentClipboard.cpp
                librarian/BankManagerListContentImport.cpp librarian/BankManagerListContentPool.cpp
                librarian/BankManagerListContentTraffic.cpp)
kr5_unity_apart(textButton tools/DialogImages.cpp tools/StripImages.cpp)
kr5_unity_apart(textColour exchange/MorvikChangeNotice.cpp librarian/BankManagerListContent.cpp
                librarian/BrowserChooserDlg.cpp)
kr5_unity_apart(textManagerTitle librarian/BankManagerListContent.cpp librarian/BankManagerListContentClipboard.cpp
                librarian/BankManagerListContentImport.cpp librarian/BankManagerListContentPool.cpp
                librarian/BankManagerListContentTraffic.cpp)
kr5_unity_apart(titleColour tools/gallery/ControlGallery.cpp tools/gallery/FactoryGallery.cpp)
kr5_unity_apart(warningSign tools/ChromeImages.cpp tools/GridImages.cpp)
kr5_unity_apart(widgetTable editor/ControlUnitContent.cpp editor/EffectPageView.cpp editor/GridUnitContent.cpp
                editor/Kr5MiniControl.cpp librarian/BankManagerListContent.cpp librarian/BrowserChooserDlg.cpp
                librarian/BrowserListComponent.cpp)
kr5_unity_apart(widget tests/widgets/SkinBuildersTest.cpp tests/widgets/SkinWidgetBuildersTest.cpp)
kr5_unity_apart(xBit requests/SceneSteps.cpp requests/XYSteps.cpp)
# Two skin tests name different things C.
kr5_unity_apart(C tests/skin/FieldColoursTest.cpp tests/skin/QvsLookAndFeelTest.cpp)

# A file-local name that hides or joins the one that other files of its
# target take from a shared header: those files go into other batches.
kr5_unity_hides(shownName requests/LocationStore.cpp model/BlockLibraryManager.cpp model/FolderListing.cpp)
kr5_unity_hides(numberOf dialogs/ModifierDlgContent.cpp exchange/MorvikChange.cpp widgets/QVSPaginationComponent.cpp)
kr5_unity_hides(argumentOf editor/BlockCommandTarget.cpp editor/EffectEditorContentEvents.cpp
                editor/EffectEditorContentLibrary.cpp editor/EffectEditorContentPages.cpp
                librarian/BankManagerListContentEditing.cpp librarian/BrowserListComponent.cpp ui/MenuTables.cpp)
kr5_unity_hides(run tests/app/EditorWindowTest.cpp tests/app/DialogShotsTest.cpp)
kr5_unity_hides(NewcomerRig tests/app/OneQuestionTest.cpp tests/app/NewcomerPathTest.cpp
                tests/app/NewcomerSessionTest.cpp tests/app/OverlayFitTest.cpp tests/app/QuitAfterBoxesTest.cpp
                tests/app/RoughEdgesTest.cpp tests/app/UnitNewsTest.cpp)
kr5_unity_hides(near tests/app/TitleBarTest.cpp tests/app/DialogShotsTest.cpp)
kr5_unity_hides(WebServer tests/app/UpdateFeedTest.cpp tests/app/NewcomerSessionTest.cpp)
kr5_unity_hides(RecordingTarget tests/editor/ControlUnitActionsTest.cpp tests/editor/EffectLibraryTest.cpp
                tests/editor/GridPaneTest.cpp)
kr5_unity_hides(near tests/editor/EditorScreenTest.cpp tests/editor/EffectPageTourTest.cpp)
kr5_unity_hides(RecordingTarget tests/editor/EffectEventsTest.cpp tests/editor/EffectLibraryTest.cpp
                tests/editor/GridPaneTest.cpp)
kr5_unity_hides(septets tests/editor/EffectEventsTest.cpp tests/librarian/LibrarianSoakTest.cpp
                tests/librarian/ManagePoolTest.cpp)
kr5_unity_hides(placeholderPixels tests/editor/EveryPageBuildsTest.cpp tests/editor/EffectPageTourTest.cpp)
kr5_unity_hides(drag tests/editor/FootswitchGridTest.cpp tests/editor/BlockBypassWholeProgramTest.cpp
                tests/editor/FootswitchProgramTest.cpp tests/editor/GridProgramInputTest.cpp
                tests/editor/NewcomerWalkTest.cpp)
kr5_unity_hides(pump tests/editor/FootswitchGridTest.cpp tests/editor/BlockBypassWholeProgramTest.cpp
                tests/editor/FootswitchProgramTest.cpp tests/editor/GridProgramInputTest.cpp
                tests/editor/NewcomerWalkTest.cpp)
kr5_unity_hides(drag tests/editor/GridPaneSimTest.cpp tests/editor/BlockBypassWholeProgramTest.cpp
                tests/editor/FootswitchProgramTest.cpp tests/editor/GridProgramInputTest.cpp
                tests/editor/NewcomerWalkTest.cpp)
kr5_unity_hides(near tests/editor/FootswitchScreenTest.cpp tests/editor/EffectPageTourTest.cpp)
kr5_unity_hides(press tests/editor/XYToggleComponentTest.cpp tests/editor/BlockBypassWholeProgramTest.cpp
                tests/editor/FootswitchProgramTest.cpp tests/editor/GridProgramInputTest.cpp
                tests/editor/NewcomerWalkTest.cpp)
kr5_unity_hides(StandInWindow tests/exchange/MorvikChangeStandInWindowTest.cpp tests/dialogs/FileBoxTest.cpp
                tests/dialogs/PreferencesDialogTest.cpp tests/dialogs/PreferencesPagesTest.cpp)
kr5_unity_hides(near tests/editor/GridPaneScreenTest.cpp tests/editor/EffectPageTourTest.cpp)
kr5_unity_hides(run tests/editor/GridPaneScreenTest.cpp tests/editor/EffectPageTourTest.cpp)
kr5_unity_hides(pump tests/librarian/BrowserScanStartTest.cpp tests/editor/BlockBypassWholeProgramTest.cpp
                tests/editor/FootswitchProgramTest.cpp tests/editor/GridProgramInputTest.cpp
                tests/editor/NewcomerWalkTest.cpp)
kr5_unity_hides(ManageDialogs tests/librarian/LibrarianSoakTest.cpp tests/librarian/LibrarianTest.cpp
                tests/librarian/ManageImportTest.cpp tests/librarian/ManageKeysTest.cpp
                tests/librarian/ManageViewTrafficTest.cpp)
kr5_unity_hides(nameOf tests/librarian/LibrarianSoakTest.cpp tests/librarian/ManagePoolTest.cpp)
kr5_unity_hides(presetOfImage tests/librarian/LibrarianSoakTest.cpp tests/librarian/ManagePoolTest.cpp)
kr5_unity_hides(cabDump tests/librarian/PresetBankImageTest.cpp tests/librarian/BrowserChooserDlgTest.cpp
                tests/librarian/BrowserListComponentTest.cpp tests/librarian/BrowserScanStartTest.cpp
                tests/librarian/BrowserWorkerThreadTest.cpp tests/librarian/LibrarianSoakTest.cpp
                tests/librarian/ManageImportTest.cpp tests/librarian/ManageKeysTest.cpp
                tests/librarian/ManageViewTrafficTest.cpp)
kr5_unity_hides(near tests/exchange/MorvikChangeStandInTest.cpp tests/editor/EffectPageTourTest.cpp)
kr5_unity_hides(run tests/librarian/BrowserWorkerThreadTest.cpp tests/editor/EffectPageTourTest.cpp)
kr5_unity_hides(unit tests/librarian/BrowserWorkerThreadTest.cpp tests/librarian/BrowserChooserDlgTest.cpp)
kr5_unity_hides(Bytes tests/midi/CabIrSysExTest.cpp tests/midi/DeviceManagerModifiersTest.cpp
                tests/midi/DeviceManagerParamsTest.cpp tests/midi/DeviceManagerRepliesTest.cpp
                tests/midi/DeviceManagerSendersTest.cpp tests/midi/DeviceManagerTest.cpp
                tests/midi/ShellHooksTest.cpp)
kr5_unity_hides(Bytes tests/midi/PresetTranslatorTest.cpp tests/midi/DeviceManagerModifiersTest.cpp
                tests/midi/DeviceManagerParamsTest.cpp tests/midi/DeviceManagerRepliesTest.cpp
                tests/midi/DeviceManagerSendersTest.cpp tests/midi/DeviceManagerTest.cpp
                tests/midi/ShellHooksTest.cpp)
kr5_unity_hides(EngineRig tests/midi/SysExMultiMsgTimerTest.cpp tests/midi/MidiProcessingTest.cpp)
kr5_unity_hides(Bytes tests/midi/SysExCodecsTest.cpp tests/midi/DeviceManagerModifiersTest.cpp
                tests/midi/DeviceManagerParamsTest.cpp tests/midi/DeviceManagerRepliesTest.cpp
                tests/midi/DeviceManagerSendersTest.cpp tests/midi/DeviceManagerTest.cpp
                tests/midi/ShellHooksTest.cpp)
kr5_unity_hides(status tests/midi/SysExCodecsTest.cpp tests/midi/DeviceManagerModifiersTest.cpp
                tests/midi/DeviceManagerParamsTest.cpp tests/midi/DeviceManagerRepliesTest.cpp
                tests/midi/DeviceManagerSendersTest.cpp tests/midi/DeviceManagerTest.cpp
                tests/midi/ShellHooksTest.cpp)
kr5_unity_hides(truncated tests/midi/SysExCodecsTest.cpp tests/midi/DeviceManagerModifiersTest.cpp
                tests/midi/DeviceManagerParamsTest.cpp tests/midi/DeviceManagerRepliesTest.cpp
                tests/midi/DeviceManagerSendersTest.cpp tests/midi/DeviceManagerTest.cpp
                tests/midi/ShellHooksTest.cpp)
kr5_unity_hides(Bytes tests/midi/SysExSplitterTest.cpp tests/midi/DeviceManagerModifiersTest.cpp
                tests/midi/DeviceManagerParamsTest.cpp tests/midi/DeviceManagerRepliesTest.cpp
                tests/midi/DeviceManagerSendersTest.cpp tests/midi/DeviceManagerTest.cpp
                tests/midi/ShellHooksTest.cpp)
kr5_unity_hides(writeFile tests/model/BlockLibraryManagerTest.cpp tests/model/GlobalConfigurationTest.cpp
                tests/model/UiTextTableTest.cpp tests/model/XmlSafetyTest.cpp)
# The mirror's test helpers bring their operator+ of byte vectors to file
# scope, as the simulated unit's tests do theirs.
kr5_unity_hides(operator+ tests/sim/SimulatedUnitMirrorTest.cpp tests/sim/SimPresetValuesTest.cpp
                tests/sim/SimulatedUnitEditingTest.cpp tests/sim/SimulatedUnitLiveTest.cpp tests/sim/SimulatedUnitTest.cpp
                tests/sim/SimulatedUnitTunerTest.cpp)
