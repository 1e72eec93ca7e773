#pragma once

#include "familytree.h"

class QGraphicsScene;
class TreeBox;

// Draws the tree into an empty scene: one row per generation, the ancestors each centred over their
// parents, the spouses beside the centre, each spouse's children under that spouse and the other
// children under the centre, grandchildren under their parent. Lines run only through the gaps
// between boxes. Returns the centre's box.
TreeBox* DrawFamilyTree(QGraphicsScene& scene, const FamilyTree& tree);
