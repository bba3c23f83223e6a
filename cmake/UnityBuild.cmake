# Every target compiles its sources in batches (one compiler run per eight files): the shared
# and third-party headers are then parsed once per batch, which saves about two fifths of a clean
# build. Configure with -DCMAKE_UNITY_BUILD=OFF to build file by file (quicker after touching one file).
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

# Files whose file-local names (helpers, constants, fixtures in unnamed namespaces) clash with those
# of another file of the same target once both sit in one batch; they compile on their own. A new
# clash shows as a redefinition or an ambiguous call in a Unity/unity_*.cxx file: rename the
# file-local name or list the file here. Paths are relative to the source folder.
set(EMBERWILD_UNITY_EXCLUDED
  content/player/PlayerTemplate.cpp
  content/scenes/GameControls.cpp
  content/scenes/MenuScene.cpp
  content/screens/InventoryScreen.cpp
  content/screens/ItemInspectorScreen.cpp
  content/screens/LobbyScreens.cpp
  content/screens/SettingsScreen.cpp
  content/screens/ShopScreen.cpp
  content/screens/StationScreens.cpp
  content/showcase/IslandShowcase.cpp
  content/weapons/HeldItems.cpp
  content/world/DayNight.cpp
  content/world/WorldObjects.cpp
  engine/math/Color.cpp
  engine/physics/CharacterController.cpp
  engine/physics/RigidBody.cpp
  engine/render/MeshShapes.cpp
  engine/ui/Window.cpp
  game/frontend/SettingsManager.cpp
  game/items/InventoryController.cpp
  game/items/ItemInspector.cpp
  game/items/ItemPickup.cpp
  game/player/weapons/WeaponManager.cpp
  game/rooms/LobbyManager.cpp
  game/shop/PurchasesManager.cpp
  game/world/objects/MineableObject.cpp
  net/server/RoomServer.cpp
  tests/apps/LoginProcessTest.cpp
  tests/core/HubTest.cpp
  tests/engine/PhysicsBodyTest.cpp
  tests/net/EnetDrainTest.cpp
  tests/net/RoomServerLimitsTest.cpp
  tests/net/ServerProcessTest.cpp
  tests/rooms/NetworkHelperTest.cpp
  tests/slice/SliceRoomTest.cpp
  tests/world/LampTest.cpp
  tests/world/MineableTest.cpp
  # Fixtures in an unnamed namespace under tests outside it: GCC warns (-Wsubobject-linkage)
  # once the file is included into a batch rather than compiled as the main file.
  tests/net/RedisRegistryTest.cpp
  tests/player/SurfaceTest.cpp
)

# Folders whose files all keep their own step timings, angles and finger ids as file-local
# constants of the same names: they compile file by file.
set(EMBERWILD_UNITY_EXCLUDED_FOLDERS
  content/bot
)

# Called once every target exists. Targets are made in the top folder of their sources (engine/,
# content/, tests/ ...), so that is the folder whose source properties the targets see.
function(emberwild_keep_out_of_batches)
  set(files ${EMBERWILD_UNITY_EXCLUDED})
  foreach(folder ${EMBERWILD_UNITY_EXCLUDED_FOLDERS})
    file(GLOB folder_files RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND files ${folder_files})
  endforeach()
  foreach(file ${files})
    string(REGEX MATCH "^[^/]+" folder ${file})
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} DIRECTORY ${CMAKE_SOURCE_DIR}/${folder}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
