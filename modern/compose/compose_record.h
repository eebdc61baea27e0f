// The compositor's state in one record, composed of the parts that the headers below declare with
// the routines that keep them. Every compositor routine works on the record in force: the program's
// own from start to end, or the one a test puts in force for its length. The main thread changes
// which record is in force only while no job of the compositor runs, so that pool threads read the
// record their job was started under.
#pragma once
#include "modern/compose/compose_anim.h"
#include "modern/compose/compose_async.h"
#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_change.h"
#include "modern/compose/compose_chrome.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_covers.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_glyph.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_images.h"
#include "modern/compose/compose_jobs.h"
#include "modern/compose/compose_labels.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_prepared.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_ring.h"
#include "modern/compose/compose_sample.h"
#include "modern/compose/compose_samples.h"
#include "modern/compose/compose_scroll.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_steady.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_text.h"
#include "modern/compose/compose_tiles.h"
#include "modern/compose/compose_track.h"
#include "modern/compose/compose_zoom_art.h"
#include "modern/compose/compose_zoom_entries.h"
#include "modern/compose/compose_zoom_map.h"
#include "modern/compose/compose_zoom_squares.h"

// A number no other record of the process had: the key of what threads keep of the record.
uint64_t compose_record_next_serial();

struct ComposeRecord : ComposeAnimPart,
                       ComposeAsyncPart,
                       ComposeCellsPart,
                       ComposeChangePart,
                       ComposeChromePart,
                       ComposeCitiesPart,
                       ComposeCoversPart,
                       ComposeEntryPart,
                       ComposeForgetPart,
                       ComposeGridPart,
                       ComposeImagesPart,
                       ComposeJobsPart,
                       ComposeLabelsPart,
                       ComposeMemoPart,
                       ComposeMirrorPart,
                       ComposePlacePart,
                       ComposePreparedPart,
                       ComposeReusePart,
                       ComposeRingPart,
                       ComposeSamplesPart,
                       ComposeScrollPart,
                       ComposeStatePart,
                       ComposeTerrainPart,
                       ComposeTerrainPixelPart,
                       ComposeTextPart,
                       ComposeTilesPart,
                       ComposeTrackPart,
                       ComposeZoomMapPart,
                       ComposeForgetOwn,
                       ComposeCoversOwn,
                       ComposeGlyphOwn,
                       ComposeGridOwn,
                       ComposeProjectOwn,
                       ComposeRingOwn,
                       ComposeSquaresOwn,
                       ComposeTrackOwn,
                       ComposeAsyncOwn,
                       ComposeZoomSquaresOwn,
                       ComposeCellsOwn,
                       ComposePreparedOwn,
                       ComposeSampleOwn,
                       ComposeSamplesOwn,
                       ComposeSteadyOwn,
                       ComposeTerrainOwn,
                       ComposeTilesOwn,
                       ComposeZoomArtOwn,
                       ComposeZoomBackgroundOwn,
                       ComposeZoomMapOwn {
  uint64_t serial = compose_record_next_serial();
};

// The record in force; never null.
extern ComposeRecord* compose_record_in_force;
inline ComposeRecord& compose_self() { return *compose_record_in_force; }
// Puts record in force and gives back the one that was.
ComposeRecord* compose_use(ComposeRecord* record);
// Puts the record in force back at its state at start (the first compose full with the reason
// "start"); what it held is given back first (compose_close).
void compose_record_renew();
