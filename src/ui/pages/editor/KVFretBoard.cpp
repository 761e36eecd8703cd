/*
 * Turns mouse actions on the neck into note messages for the sink. hitTest maps a point to a
 * string and a column, press remembers that cell, and release ends the remembered note, so a drag
 * to a new cell finishes one note before it starts the next.
 */
#include "ui/pages/editor/KVFretBoard.h"

KVFretBoard::KVFretBoard (const int* left, const int* right, std::vector<const int*> rows, int frets,
                          juce::Point<int> corner, Sink messageSink)
    : numFrets (frets), fretLeft (left), fretRight (right), rowBounds (std::move (rows)), origin (corner),
      sink (std::move (messageSink))
{
}

KVFretBoard::Cell KVFretBoard::hitTest (juce::Point<int> p) const
{
    Cell cell;
    // The right edge is excluded, so a shared border belongs to one column only.
    for (int i = 0; i < numFrets; ++i)
        if (fretLeft[i] - origin.x <= p.x && p.x < fretRight[i] - origin.x)
        {
            cell.column = i;
            break;
        }
    if (cell.column < 0)
        return cell;
    for (int j = 0; j + 1 < (int) rowBounds.size() && j < numStrings; ++j)
        if (rowBounds[(size_t) j][cell.column] - origin.y <= p.y && p.y < rowBounds[(size_t) j + 1][cell.column] - origin.y)
        {
            // Rows count from the top but strings from the lowest: with six strings, row 0 is
            // string 5.
            cell.string = numStrings - 1 - j;
            break;
        }
    return cell;
}

KVCtrlMsg KVFretBoard::makeMessage (bool noteOn, int string, int fret)
{
    KVCtrlMsg msg;
    msg.type = noteOn ? KVCtrlMsg::NoteOn : KVCtrlMsg::NoteOff;
    msg.ext.groupId = -1;
    msg.ext.note = -1;
    msg.ext.velocity = 80;
    msg.ext.outVelocity = -1;
    msg.ext.pitchShift = 0;
    msg.ext.string = string;
    msg.ext.fret = fret;
    msg.ext.playedString = -1;
    msg.ext.playedFret = -1;
    msg.ext.reportToUi = false;
    msg.ext.forceMidiOut = false;
    msg.ext.fromFretBoard = noteOn;   // a live note asks its group about bend and modulation
    msg.resolved = false;
    return msg;
}

void KVFretBoard::post (bool noteOn, int string, int column)
{
    // Frets are sent relative to the capo: column 5 with the capo at 3 becomes fret 2.
    if (sink)
        sink (makeMessage (noteOn, string, column - capo));
}

void KVFretBoard::press (Cell cell)
{
    curFret = cell.column;
    curString = cell.string;
    if (cell.string >= 0 && cell.column >= capo)
        post (true, cell.string, cell.column);
}

void KVFretBoard::release()
{
    if (curFret < 0 || curString < 0)
        return;
    if (curFret >= capo)
        post (false, curString, curFret);
    // Clearing the column is enough to make a second release do nothing.
    curFret = -1;
}

void KVFretBoard::mouseDown (const juce::MouseEvent& e)
{
    press (hitTest (e.getPosition()));
}

void KVFretBoard::mouseDrag (const juce::MouseEvent& e)
{
    const auto cell = hitTest (e.getPosition());
    if (cell.column < 0 || cell.string < 0)
        return;
    // Staying in the cell must not strike the note again, and moving behind the capo leaves the
    // old note sounding.
    if ((cell.column == curFret && cell.string == curString) || cell.column < capo)
        return;
    release();
    press (cell);
}

void KVFretBoard::mouseUp (const juce::MouseEvent&)
{
    release();
}
