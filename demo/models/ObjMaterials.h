#pragma once
// The material files an OBJ model names ("mtllib") checked against the
// materials it uses ("usemtl"). The importer takes a material file that is
// missing or cut short without a word and draws what it lacks untextured, so
// the model says so itself.
#include <string>

// Empty for a model that is no OBJ file (by its extension, in any case), and
// when every material file can be read, ends with its last line whole and
// defines every material the model uses; otherwise what is wrong, naming the
// file at fault.
std::string CheckObjMaterials(const std::string& objPath);
