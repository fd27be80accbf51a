"""respack: writes the sample resources of the game from the documented file formats.

Modules: `png` (PNG writer), `images` (the test image set), `m3g` (.m3g scene writer), `scenes`
(sample scenes), `texts` and `textpack` (language text tables), `rff` (font metrics writer) and
`fonts` (the game's bitmap fonts). The command line is `python3 -m tools.respack`, run from the project root.
"""
