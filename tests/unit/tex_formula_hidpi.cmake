# TexFormula in a window whose device pixel ratio is 2.
kavorind_add_test(unit_tex_formula_hidpi
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tex_formula_hidpi_test.cpp
    ENV "QT_SCALE_FACTOR=2"
    LABELS unit)
