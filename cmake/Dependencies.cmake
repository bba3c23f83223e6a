# Every dependency is a Debian package; ./run and ./test install the missing ones.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 REQUIRED)
find_package(msgpack REQUIRED CONFIG) # Debian names it msgpack, target msgpackc-cxx
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
# The game backend: HTTP with JSON, and login tickets signed with libsodium's HMAC.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
# The lobby registry shared by several room service nodes lives in Redis.
pkg_check_modules(HIREDIS REQUIRED IMPORTED_TARGET hiredis)

# The control layout editor's buttons push each other apart in 2D physics.
pkg_check_modules(BOX2D REQUIRED IMPORTED_TARGET box2d)

# Recast/Detour ship no CMake or pkg-config file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
add_library(recast_detour INTERFACE)
target_include_directories(recast_detour SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(recast_detour INTERFACE ${DETOUR_CROWD_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY})

# The desktop client (render/): window, input and sound through SDL2, OpenGL through libepoxy,
# font rasterising and PNG writing from stb (Debian builds the stb implementations into libstb).
# SDL2's pkg-config file also defines _REENTRANT, which glibc does not need and which would keep
# the test programs' shared precompiled headers from being used; take its paths only.
pkg_check_modules(SDL2 REQUIRED sdl2)
add_library(emberwild_sdl2 INTERFACE)
target_include_directories(emberwild_sdl2 SYSTEM INTERFACE ${SDL2_INCLUDE_DIRS})
target_link_libraries(emberwild_sdl2 INTERFACE ${SDL2_LINK_LIBRARIES})
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
