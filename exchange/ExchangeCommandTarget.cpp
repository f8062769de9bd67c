#include "exchange/ExchangeCommandTarget.h"

#include "exchange/ExchangeRequests.h"
#include "exchange/MorvikChangeWindow.h"
#include "model/Kr5GlobalConfiguration.h"
#include "requests/PresetManager.h"
#include "ui/OverlayHost.h"

ExchangeCommandTarget::ExchangeCommandTarget()
    : TableCommandTarget(
          "exchange",
          {CommandRow::fromMenu(CommandId::openExchange, ToolsMenuTable).does([this](auto) { openExchange(); })})
{
}

void ExchangeCommandTarget::setServices(const EditorServices& s)
{
    presetManager = s.presetManager;
    configuration = s.config;
    skinManager = s.skin;
}

void ExchangeCommandTarget::openExchange()
{
    if (presetManager == nullptr || overlays == nullptr)
        return;
    auto* window = overlays->get<MorvikChangeWindow>(OverlayId::exchange);
    // No request asks the unit for its system information, so waiting for it
    // would keep the window shut for good: the version is enough, and the
    // record goes over empty until it has come.
    const auto& mirror = presetManager->getMirrorView();
    if (! mirror.isFirmwareKnown() || window == nullptr)
        return;
    const auto offset = (int16_t) (configuration != nullptr ? configuration->displayOffset : 0);
    const auto system = mirror.getSystemInfo().known != 0 ? mirror.getSystemInfo() : SystemInfo{};
    auto& dialog = window->getDialog();
    if (! dialog.isAttached())
    {
        dialog.attach(skinManager, configuration,
                      configuration != nullptr ? ExchangeRequests::forHost(configuration->exchangeHost) : nullptr, {});
        window->setContentComponentSize(juce::jmax(1, dialog.getWidth()), juce::jmax(1, dialog.getHeight()));
    }
    dialog.setDeviceInfo(mirror.getFirmware(), system, offset);
    overlays->show(OverlayId::exchange);
}
