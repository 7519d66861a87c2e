#pragma once
// Gives a document frame its technical-report editors: each report page
// that the frame creates gets a TFrameRelazione, and loses it before the
// page closes. The frame itself knows nothing of the editor.
class TFrameAttesta;

void CollegaEditoriRelazione(TFrameAttesta& frame);
