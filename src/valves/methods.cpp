// SPDX-License-Identifier: GPL-3.0-or-later
#include "valves/methods.h"

#include <limits>

namespace velmor {

int methodCount(const ConfigRecord& image) { return image.highestSlot() + 1; }

int methodNumberOfSlot(const ConfigRecord& image, int slot) { return image.highestSlot() - slot; }

std::optional<int> methodSlotOfCommand(const ConfigRecord& image, int command) {
    if (command < cmd::kFirstMethod || command > cmd::kLastMethod) return std::nullopt;
    const int slot = cmd::kLastMethod - command;
    if (slot > image.highestSlot()) return std::nullopt;
    return slot;
}

std::string methodMenuText(const ConfigRecord& image, int slot) {
    std::string text = std::to_string(methodNumberOfSlot(image, slot)) + " - ";
    for (char c : image.methodName(slot)) {
        if (c == '&') text += '&';  // shown as typed, not as a mnemonic
        text += c;
    }
    return text;
}

std::vector<MethodMenuItem> methodMenuItems(const ConfigRecord& image) {
    std::vector<MethodMenuItem> items;
    for (int slot = image.highestSlot(); slot >= 0; --slot) {
        items.push_back(MethodMenuItem{methodCommandOfSlot(slot), methodMenuText(image, slot),
                                       slot == image.currentSlot()});
    }
    return items;
}

void loadCurrentMethod(Configuration& config) {
    config.method = config.image.methodSlot(config.image.currentSlot());
}

bool selectMethodCommand(Configuration& config, int command) {
    const auto slot = methodSlotOfCommand(config.image, command);
    if (!slot) return false;
    config.image.setCurrentSlot(std::uint8_t(*slot));
    loadCurrentMethod(config);
    return true;
}

std::optional<int> insertMethod(Configuration& config, std::string_view name) {
    ConfigRecord& image = config.image;
    if (image.highestSlot() >= ConfigRecord::kSlots - 1) return std::nullopt;
    const int h = image.highestSlot() + 1;
    image.setHighestSlot(std::uint8_t(h));
    for (int m = h; m >= 1; --m) {
        image.setMethodSlot(m, image.methodSlot(m - 1));
        image.copyNameField(m - 1, m);
    }
    image.setMethodSlot(0, config.method);
    image.clearNameField(0);
    image.setMethodName(0, name.substr(0, kMethodNameLength));
    image.setCurrentSlot(0);
    loadCurrentMethod(config);
    return methodCommandOfSlot(h);
}

std::optional<int> parseMethodNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        if (value > std::numeric_limits<int>::max()) return std::nullopt;
    }
    return int(negative ? -value : value);
}

std::optional<int> deleteMethod(Configuration& config, int number) {
    ConfigRecord& image = config.image;
    const int h = image.highestSlot();
    if (h == 0 || number < 0 || number > h) return std::nullopt;
    const int removedCommand = methodCommandOfSlot(h);
    for (int i = h - number; i <= h - 1; ++i) {
        image.setMethodSlot(i, image.methodSlot(i + 1));
        image.copyNameField(i + 1, i);
    }
    image.setHighestSlot(std::uint8_t(h - 1));
    if (image.currentSlot() > h - 1) image.setCurrentSlot(std::uint8_t(h - 1));
    loadCurrentMethod(config);
    return removedCommand;
}

std::optional<int> deleteMethod(Configuration& config, std::string_view numberText) {
    const auto number = parseMethodNumber(numberText);
    if (!number) return std::nullopt;
    return deleteMethod(config, *number);
}

}  // namespace velmor
