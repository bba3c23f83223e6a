#pragma once
// What the stations need from the world save: writing one object's contents under its index. The
// world save component set as the building helpers' SceneSave implements it; without one (or on a
// device that does not host the world) closing a station writes nothing.
namespace ew::game {

class StationSaveLink {
public:
    virtual ~StationSaveLink() = default;
    // Writes the contents record of the placed object with that index (its `id`).
    virtual void SaveObjectItems(int id) = 0;
};

} // namespace ew::game
