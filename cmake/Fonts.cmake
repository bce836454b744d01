# The client's TrueType files, copied at configure time from Debian's font
# packages into the build's resources/fonts under the names the font manager
# opens, each with its package's licence text. Font files are never committed.
set(VANTREL_FONTS_DIR ${CMAKE_BINARY_DIR}/resources/fonts)

set(VANTREL_FONT_SOURCE_PLAY_REGULAR /usr/share/fonts/truetype/play/Play-Regular.ttf)
set(VANTREL_FONT_SOURCE_PLAY_BOLD /usr/share/fonts/truetype/play/Play-Bold.ttf)

# package | file in the package | name in the fonts folder
set(VANTREL_FONT_COPIES
    "fonts-dejavu-core|/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf|DroidSansMono.ttf"
    "fonts-font-awesome|/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf|webhostinghub-glyphs.ttf"
    "fonts-play|${VANTREL_FONT_SOURCE_PLAY_REGULAR}|Play-Regular-hinting.ttf"
    "fonts-play|${VANTREL_FONT_SOURCE_PLAY_BOLD}|Play-Bold.ttf"
    "fonts-dejavu-core|/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf|Modern-Vision.ttf"
)

foreach(copy IN LISTS VANTREL_FONT_COPIES)
    string(REPLACE "|" ";" fields "${copy}")
    list(GET fields 0 package)
    list(GET fields 1 source)
    list(GET fields 2 name)
    if(NOT EXISTS ${source})
        message(FATAL_ERROR "${source} is missing: install the Debian package ${package} (make deps)")
    endif()
    configure_file(${source} ${VANTREL_FONTS_DIR}/${name} COPYONLY)
    configure_file(/usr/share/doc/${package}/copyright ${VANTREL_FONTS_DIR}/${package}.copyright.txt COPYONLY)
endforeach()
