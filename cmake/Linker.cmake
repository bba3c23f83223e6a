# Links with lld where the compiler can use it: the test programs, benchmarks and apps each link
# every layer with its debug info, and lld does that several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld EMBERWILD_HAVE_LLD)
if(EMBERWILD_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
