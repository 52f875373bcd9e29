# Read by cpack before it packs: the archive's time stamps are the changelog's date unless
# SOURCE_DATE_EPOCH is set already (the archive writer takes every entry's time from it).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_RENFOLD_RELEASE_TIME})
endif()
