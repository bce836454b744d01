# Third-party libraries, all from Debian packages.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(ALURE REQUIRED IMPORTED_TARGET alure)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SPEEX REQUIRED IMPORTED_TARGET speex)
# The statistics database.
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(TOMCRYPT REQUIRED IMPORTED_TARGET libtomcrypt)
pkg_check_modules(TOMMATH REQUIRED IMPORTED_TARGET libtommath)
# Only the build's generator of the "Roman" stroke-font table and its test
# link the GLUT library, for the font record it exports.
pkg_check_modules(GLUT REQUIRED IMPORTED_TARGET glut)

# SDL2's key-code headers alone, for code that converts SDL values without
# opening SDL.
add_library(vantrel_sdl2_headers INTERFACE)
target_include_directories(vantrel_sdl2_headers SYSTEM INTERFACE ${SDL2_INCLUDE_DIRS})

# Header-only; used by one source of core (the constrained triangulator).
set(CGAL_DO_NOT_WARN_ABOUT_CMAKE_BUILD_TYPE TRUE)
find_package(CGAL REQUIRED)

if(VANTREL_TESTS)
    find_package(GTest REQUIRED)
endif()
if(VANTREL_BENCH)
    find_package(benchmark REQUIRED)
    # Header-only Boost.Geometry: the R-tree the spatial-database benchmark compares with.
    find_package(Boost REQUIRED)
    # ENet 1.3: the reference peer of the loopback connection benchmark.
    pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
    # Box2D 2.4: the reference of the moving-object physics benchmark.
    find_package(box2d 2.4 REQUIRED)
endif()

# stb_truetype rasterises the client's TrueType fonts; stb_image and
# stb_image_write read and write the tests' golden images.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# The headers alone, for code that compiles an stb implementation itself.
add_library(vantrel_stb_headers INTERFACE)
target_include_directories(vantrel_stb_headers SYSTEM INTERFACE ${STB_INCLUDE_DIRS})
# The client draws with the fixed-function pipeline of a compatibility context.
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
