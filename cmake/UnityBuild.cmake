# Every target compiles its sources in batches (one compiler run per eight files): the shared
# and third-party headers are then parsed once per batch, which saves about two fifths of a clean
# build. Configure with -DCMAKE_UNITY_BUILD=OFF to build file by file (quicker after touching one file).
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

# Files whose file-local names (helpers, constants, fixtures in unnamed namespaces) would clash with
# those of another file of the same target in one batch, so they compile on their own: none now. A
# new clash shows as a redefinition or an ambiguous call in a Unity/unity_*.cxx file: rename the
# file-local name (or list the file here). To meet every clash at once, configure with
# -DCMAKE_UNITY_BUILD_BATCH_SIZE=0: each target is then a single batch. Paths are relative to the
# source folder.
set(EMBERWILD_UNITY_EXCLUDED
)

# Called once every target exists. Targets are made in the top folder of their sources (engine/,
# content/, tests/ ...), so that is the folder whose source properties the targets see.
function(emberwild_keep_out_of_batches)
  foreach(file ${EMBERWILD_UNITY_EXCLUDED})
    string(REGEX MATCH "^[^/]+" folder ${file})
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} DIRECTORY ${CMAKE_SOURCE_DIR}/${folder}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
