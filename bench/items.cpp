// Item record text and holder arithmetic on the game's own item database.
#include "content/items/ItemContent.h"
#include "engine/base/Log.h"
#include "game/items/CollectionUtils.h"
#include "game/items/ItemRecordText.h"
#include "game/items/SavableItem.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ew;
using namespace ew::game;

struct Fixture {
    Fixture() {
        log.SetConsole(false);
        db = content::LoadItemDatabase(log);
        for (int i = 0; i < 24; ++i) holders.push_back(std::make_shared<ItemHolder>());
    }
    // A full inventory: resources in stacks, tools and armour with worn durability.
    void FillInventory() {
        const char* names[] = {"Wood", "Stone", "Stone Axe", "Iron Ingot", "Pistol", "Iron Helmet", "Raw Meat", "Rope"};
        for (size_t i = 0; i < holders.size(); ++i) {
            auto data = db->GetItemByName(names[i % 8]);
            holders[i]->SetItem(std::make_shared<SavableItem>(data, data->StackSize()));
            if (auto durability = holders[i]->CurrentItem()->GetPropertyValue("Durability"))
                durability->Float().m_Current = static_cast<float>(40 + i);
        }
    }
    void Clear() {
        for (auto& holder : holders) holder->SetItem(nullptr);
    }
    Log log{"bench"};
    std::shared_ptr<ItemDatabase> db;
    ItemHolderList holders;
};

void BM_WriteRecord24(benchmark::State& state) {
    Fixture f;
    f.FillInventory();
    for (auto _ : state) benchmark::DoNotOptimize(ItemRecordText::Write(f.holders));
}
BENCHMARK(BM_WriteRecord24);

void BM_ReadRecord24(benchmark::State& state) {
    Fixture f;
    f.FillInventory();
    const std::string record = ItemRecordText::Write(f.holders);
    for (auto _ : state) benchmark::DoNotOptimize(ItemRecordText::ReadInto(record, f.holders, *f.db, true, f.log));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * record.size()));
}
BENCHMARK(BM_ReadRecord24);

// 1,000 stones (stack 64) offered at once to 24 empty holders: 16 fill up. Includes emptying them again.
void BM_Add1000AtOnce(benchmark::State& state) {
    Fixture f;
    auto stone = f.db->GetItemByName("Stone");
    for (auto _ : state) {
        int added = 0;
        CollectionUtils::AddItem(stone, 1000, f.holders, added);
        benchmark::DoNotOptimize(added);
        f.Clear();
    }
}
BENCHMARK(BM_Add1000AtOnce);

// 1,000 single items, as gathering gives them, each offered to the 24 holders in order.
void BM_Add1000OneByOne(benchmark::State& state) {
    Fixture f;
    auto stone = f.db->GetItemByName("Stone");
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            int added = 0;
            CollectionUtils::AddItem(stone, 1, f.holders, added);
        }
        f.Clear();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Add1000OneByOne);

} // namespace

BENCHMARK_MAIN();
