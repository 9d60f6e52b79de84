// Normal equations of a small linear least-squares problem, solved through a
// Gauss-Jordan inverse. Plain functions on a plain record; no state between calls.
#pragma once

struct LsqSystem {
    int n;          // number of parameters
    int count;      // equations added so far
    double* matrix; // n*n normal matrix, element (i, j) at i + n*j
    double* vector; // n right-hand sides
};

// A zeroed system in one block, or null when memory runs out.
LsqSystem* LsqCreate(int n);
// Adds the equation sum x[i]*p[i] = y with weight w; returns the new count.
int LsqAddEquation(LsqSystem* s, double y, double w, const double* x);
// 0 solved, -1 fewer equations than parameters, -2 singular or out of memory.
int LsqSolve(LsqSystem* s, double* solution);
void LsqDelete(LsqSystem* s);

// Inverse of the n*n matrix a (row i, column j at n*i + j) by Gauss-Jordan with
// partial pivoting, newly allocated in the same layout (free with delete[]); null
// when the matrix is singular or memory runs out. a is not changed.
double* InvertMatrix(const double* a, int n);
