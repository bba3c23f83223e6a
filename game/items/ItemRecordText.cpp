#include "game/items/ItemRecordText.h"

#include "engine/base/Log.h"
#include "engine/base/NumberText.h"
#include "game/items/CollectionUtils.h"
#include "game/items/ItemDatabase.h"
#include "game/items/SavableItem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ew::game::ItemRecordText {

namespace {

constexpr std::string_view kDurability = "Durability";
constexpr std::string_view kDefense = "Defense";

// Walks one comma-separated list piece by piece, without copying or allocating.
class FieldReader {
public:
    explicit FieldReader(std::string_view list) : m_Rest(list) {}

    // The next piece, and whether a "," ended it (the piece after the last comma is not ended).
    bool Next(std::string_view& piece, bool& ended) {
        if (m_Done) return false;
        const size_t comma = m_Rest.find(',');
        if (comma == std::string_view::npos) {
            piece = m_Rest;
            ended = false;
            m_Done = true;
        } else {
            piece = m_Rest.substr(0, comma);
            m_Rest.remove_prefix(comma + 1);
            ended = true;
        }
        return true;
    }

private:
    std::string_view m_Rest;
    bool m_Done = false;
};

struct Entry {
    int id = 0;
    int count = 0;
    float durability = 0.f;
};

// The entries of a record, one at a time. The id list decides how many there are (one per ","),
// and an entry without a piece in the count or durability list ends the record.
class EntryReader {
public:
    EntryReader(std::string_view ids, std::string_view counts, std::string_view durabilities)
        : m_Ids(ids), m_Counts(counts), m_Durabilities(durabilities) {}

    bool Next(Entry& entry) {
        std::string_view id, count, durability;
        bool ended = false, unused = false;
        if (!m_Ids.Next(id, ended) || !ended) return false;
        if (!m_Counts.Next(count, unused) || !m_Durabilities.Next(durability, unused)) return false;
        entry.id = ReadInt(id);
        entry.count = ReadInt(count);
        entry.durability = ReadDurability(durability);
        return true;
    }

    // Counts what is left, for the message about entries that have no holder.
    int CountRest() {
        int rest = 0;
        Entry ignored;
        while (Next(ignored)) ++rest;
        return rest;
    }

private:
    // A field that is not a decimal integer reads as 0.
    static int ReadInt(std::string_view field) {
        int value = 0;
        return ParseInt(field, value) ? value : 0;
    }
    // Durabilities are written as integers; a fractional one (it can arrive with a dropped item) is
    // read back as itself rather than lost to 0.
    static float ReadDurability(std::string_view field) {
        int whole = 0;
        if (ParseInt(field, whole)) return static_cast<float>(whole);
        float value = 0.f;
        return ParseFloat(field, value) ? value : 0.f;
    }

    FieldReader m_Ids;
    FieldReader m_Counts;
    FieldReader m_Durabilities;
};

// The three lists of a record; none when it has fewer than three parts.
std::optional<EntryReader> SplitRecord(std::string_view text) {
    std::string_view parts[3];
    std::string_view rest = text;
    for (int i = 0; i < 3; ++i) {
        const size_t bar = rest.find('|');
        if (bar == std::string_view::npos) {
            if (i < 2) return std::nullopt;
            parts[i] = rest;
        } else {
            parts[i] = rest.substr(0, bar);
            rest.remove_prefix(bar + 1);
        }
    }
    return EntryReader(parts[0], parts[1], parts[2]);
}

std::string DurabilityText(float durability) {
    // Whole numbers (every durability of this game) as plain integers, anything else in the
    // shortest form that reads back as the same float: seven digits would write -1.0000001 as -1,
    // which reads as "no durability".
    if (std::isfinite(durability) && std::trunc(durability) == durability && std::fabs(durability) < 2147483648.f)
        return FormatInt(static_cast<int>(durability));
    return FormatFloatExact(durability);
}

void SetDurability(SavableItem& item, float durability) {
    auto property = item.GetPropertyValue(kDurability);
    if (!property) return;
    property->SetValue(ItemProperty::Type::Float, ItemProperty::Float{durability, property->Float().m_Default}, true);
}

// The definition of an entry that names an item, or none (with a log line) for one that cannot be placed.
std::shared_ptr<const ItemData> EntryItem(const Entry& entry, size_t index, const ItemDatabase& itemDatabase, Log& log) {
    auto data = itemDatabase.GetItemById(entry.id);
    if (!data) {
        log.Warning("[ItemRecord] - Entry {0} names the item id {1}, which the item database does not hold; the entry "
                    "was dropped.",
                    index, entry.id);
        return nullptr;
    }
    if (entry.count < 1) {
        log.Warning("[ItemRecord] - Entry {0} has the count {1}; the entry was dropped.", index, entry.count);
        return nullptr;
    }
    return data;
}

void ReportDroppedEntries(EntryReader& reader, size_t holders, Log& log) {
    const int rest = reader.CountRest();
    if (rest > 0)
        log.Warning("[ItemRecord] - The record has {0} more entries than its {1} holders; they were dropped.", rest,
                    holders);
}

} // namespace

std::string Write(ItemHolderSpan holders) {
    std::string ids, counts, durabilities;
    for (const auto& holder : holders) {
        const SavableItem* item = holder ? holder->CurrentItem().get() : nullptr;
        if (!item) {
            ids += "-1,";
            counts += "-1,";
            durabilities += "-1,";
            continue;
        }
        ids += FormatInt(item->Id());
        ids += ',';
        counts += FormatInt(item->CurrentInStack());
        counts += ',';
        auto durability = item->GetPropertyValue(kDurability);
        durabilities += durability ? DurabilityText(durability->Float().m_Current) : std::string("-1");
        durabilities += ',';
    }
    std::string record;
    record.reserve(ids.size() + counts.size() + durabilities.size() + 2);
    record += ids;
    record += '|';
    record += counts;
    record += '|';
    record += durabilities;
    return record;
}

bool ReadInto(std::string_view text, ItemHolderSpan holders, const ItemDatabase& itemDatabase, bool applyDurability,
              Log& log) {
    auto reader = SplitRecord(text);
    if (!reader) return false;
    for (const auto& holder : holders)
        if (holder && holder->HasItem()) holder->SetItem(nullptr);

    Entry entry;
    for (size_t i = 0; i < holders.size() && reader->Next(entry); ++i) {
        if (entry.id == -1) continue;
        auto data = EntryItem(entry, i, itemDatabase, log);
        ItemHolder* holder = holders[i].get();
        if (!data || !holder) continue;
        int added = 0;
        CollectionUtils::AddItem(data, entry.count, *holder, added);
        if (applyDurability && entry.durability != -1.f && holder->HasItem())
            SetDurability(*holder->CurrentItem(), entry.durability);
    }
    ReportDroppedEntries(*reader, holders.size(), log);
    return true;
}

std::optional<int> ReadEquipInto(std::string_view text, ItemHolderSpan holders, const ItemDatabase& itemDatabase,
                                 const std::function<void(ItemHolder&)>& holderChanged, Log& log) {
    auto reader = SplitRecord(text);
    if (!reader) return std::nullopt;

    std::int64_t defense = 0;
    Entry entry;
    for (size_t i = 0; i < holders.size() && reader->Next(entry); ++i) {
        ItemHolder* holder = holders[i].get();
        if (!holder || entry.id == -1) continue;
        auto data = EntryItem(entry, i, itemDatabase, log);
        if (!data) continue;
        int added = 0;
        holder->TryAddItem(data, entry.count, added);
        if (added == 0) continue;
        const std::shared_ptr<SavableItem> item = holder->CurrentItem();
        if (entry.durability != -1.f) SetDurability(*item, entry.durability);
        if (holderChanged) holderChanged(*holder);
        if (auto value = item->GetPropertyValue(kDefense)) defense += value->Int().m_Current;
    }
    ReportDroppedEntries(*reader, holders.size(), log);
    return static_cast<int>(std::clamp<std::int64_t>(defense, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

} // namespace ew::game::ItemRecordText
