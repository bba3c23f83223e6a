// The item record reader over any text, into the inventory (emptied first) or the equipment (added
// to). Input: one byte for the holder count and the reader, then the record. What the reader
// fills writes a record that reads back into the same contents.
#include "ItemsJson.h"
#include "engine/base/Log.h"
#include "game/items/ItemHolder.h"
#include "game/items/ItemRecordText.h"
#include "game/items/SavableItem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

ew::game::ItemHolderList MakeHolders(std::size_t count) {
    ew::game::ItemHolderList holders;
    for (std::size_t i = 0; i < count; ++i) {
        holders.push_back(std::make_shared<ew::game::ItemHolder>());
        holders.back()->SetIndex(static_cast<int>(i));
    }
    return holders;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Parsed once: the fuzzer only reads it.
    static const std::shared_ptr<const ew::game::ItemDatabase> database = ew::fuzz::LoadGameItems();
    ew::Log log("fuzz");
    log.SetConsole(false);

    const std::size_t holderCount = data[0] % 48;
    const bool equipment = (data[0] & 0x80) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    ew::game::ItemHolderList holders = MakeHolders(holderCount);
    if (equipment)
        (void)ew::game::ItemRecordText::ReadEquipInto(text, holders, *database, [](ew::game::ItemHolder&) {}, log);
    else
        (void)ew::game::ItemRecordText::ReadInto(text, holders, *database, true, log);

    for (const auto& holder : holders) {
        if (!holder->HasItem()) continue;
        const auto& item = holder->CurrentItem();
        if (!item->ItemData() || item->CurrentInStack() < 1) std::abort();
    }
    const std::string written = ew::game::ItemRecordText::Write(holders);
    ew::game::ItemHolderList again = MakeHolders(holderCount);
    if (!ew::game::ItemRecordText::ReadInto(written, again, *database, true, log)) std::abort();
    if (ew::game::ItemRecordText::Write(again) != written) std::abort();
    return 0;
}
