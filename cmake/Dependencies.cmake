# Third-party libraries, all from Debian packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(TOMCRYPT REQUIRED IMPORTED_TARGET libtomcrypt)
pkg_check_modules(TOMMATH REQUIRED IMPORTED_TARGET libtommath)

if(VANTREL_TESTS)
    find_package(GTest REQUIRED)
endif()
if(VANTREL_BENCH)
    find_package(benchmark REQUIRED)
endif()
