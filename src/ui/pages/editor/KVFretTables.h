#pragma once

/** Where the header's neck lies in the editor window (editor pixels): the
    fret board's rectangle, the left and right edge of each fret cell (cell 0
    is the open-string cell by the nut) and the seven lane boundaries of the
    six strings at each cell (row 0 on top; the neck widens towards the body).
    The fret board hit-tests with them and the picture generator draws the
    neck from them, so what the player sees is what the mouse plays. */
struct KVFretTables
{
    static constexpr int numCells = 23;
    static constexpr int numRows = 7;

    static constexpr int boardX = 243, boardY = 147, boardWidth = 824, boardHeight = 135;

    static constexpr int xLeft[numCells] = { 224, 266, 313, 356, 396, 432, 470, 504, 536, 566, 594, 621,
                                             646, 670, 693, 714, 734, 753, 771, 788, 804, 819, 833 };
    static constexpr int xRight[numCells] = { 257, 309, 352, 392, 430, 466, 500, 532, 562, 590, 617, 642,
                                              666, 689, 710, 730, 749, 767, 784, 800, 815, 829, 843 };
    static constexpr int rows[numRows][numCells] = {
        { 184, 183, 181, 180, 180, 179, 179, 178, 178, 178, 178, 177, 177, 177, 175, 175, 176, 175, 174, 174, 174, 174, 173 },
        { 191, 191, 191, 189, 190, 190, 189, 189, 189, 189, 188, 188, 188, 188, 188, 188, 187, 187, 186, 186, 186, 186, 185 },
        { 201, 202, 201, 201, 200, 200, 200, 200, 200, 200, 200, 199, 199, 199, 199, 199, 199, 199, 199, 198, 198, 198, 197 },
        { 212, 210, 211, 211, 210, 210, 210, 210, 211, 211, 211, 211, 209, 210, 210, 210, 210, 210, 210, 210, 210, 210, 209 },
        { 221, 222, 222, 221, 221, 221, 221, 221, 222, 222, 222, 222, 222, 222, 222, 222, 222, 222, 222, 222, 222, 222, 222 },
        { 230, 230, 231, 231, 231, 231, 232, 232, 232, 233, 233, 233, 233, 234, 234, 234, 234, 234, 234, 234, 234, 234, 234 },
        { 239, 239, 240, 241, 241, 241, 242, 242, 242, 244, 244, 244, 244, 245, 245, 245, 245, 245, 245, 246, 246, 246, 246 }
    };

    /** The strings' picture rows (editor pixels), by string number 0 (lowest) .. 5. */
    static constexpr int stringX = 266, stringWidth = 798;
    static constexpr int stringY[6] = { 229, 221, 208, 198, 185, 172 };
    static constexpr int stringHeight[6] = { 22, 16, 17, 17, 19, 23 };

    /** The middle of string s's lane at cell c. */
    static constexpr float laneCentre (int s, int c) { return (float) (rows[5 - s][c] + rows[6 - s][c]) * 0.5f; }
};
