// Generalisation of the face records of one person into at most K representative
// records.
#pragma once

#include "biometrics/templates/YFaceTemplate.h"

// Appends to hTemplate at most maxRecords (K) records made from the recordCount (N)
// records, which must all have the first record's block count and block size. K >= N
// appends a copy of every record in input order; K = 1 one record merged from all;
// otherwise the records are clustered by the Hamming distance of their feature bits
// (Ward's linkage), the tree is cut into at most K clusters and each cluster, in
// cluster number order, is merged into one record (MergeFaceRecords).
// NULL ppRecords -11; recordCount outside 1 to 65535 or maxRecords < 1 -12; a first
// record without blocks -10 "ppRecords[0] is invalid"; another record NULL or of
// another shape -10 "ppRecords[i] is invalid" (nothing appended); hTemplate not a face
// template -11/-10; no memory -4. Records appended before a later failure stay.
// Floating-point exceptions are held while it runs and the caller's state restored.
YResult GeneralizeFaceRecords(YInt32 maxRecords, YInt32 recordCount, const HYFaceRecord* ppRecords,
                              HYFaceTemplate hTemplate);
