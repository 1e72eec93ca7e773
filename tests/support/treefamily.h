#pragma once

#include "familyfile.h"

// A family whose records all agree, around John Hartley (born 1850, died 1920, the first record):
//   great-grandparent  Old Hartley (no record)
//   grandparents       Paul Hartley, Anna Field (Peter's parents); Otto Lowe (Mary's father, no mother)
//   parents            Peter Hartley (b. 1820), Mary Lowe (d. 1890)
//   spouses            Jane Ross (05/01/1872 to 02/02/1890), Kate Bell (from 01/01/1892)
//   children           Anne Hartley (with Jane), Tom Hartley (with Kate), Lost Hartley (no record)
//   grandchild         Grace Moss (Anne's daughter)
void addTreeFamily(const FamilyFile& file);
